/*
 * Holds the control's main string table, pairing each numeric id with its text. control_module()
 * adds the table to the control's resource module during its one-time setup, ahead of the dialogs
 * and the Excel strings. Messages for the user stand beside key and section names used in files,
 * so rewording an entry of the second kind changes which name is looked up.
 */
#include "resources/control/ControlStrings.h"

namespace resources {

namespace {
// The ids are plain numbers here, so the compiler does not check them against the constants in the
// header; change both together. Placeholders are part of each text's contract with its caller:
// 1042 formatted with 3 gives "Tessark Node Path 3", while 1411 has the positional mark %1
// instead.
constexpr plat::res::StringEntry kStrings[] = {
    {1004, "Last TNI Path"},
    {1014, "TYPE"},
    {1015, "DESCRIPTION"},
    {1016, "IMAGEINDEX"},
    {1018, "CHILDNODES"},
    {1019, "HASFOLDER"},
    {1020, "Unknown"},
    {1021, "INFORMATION"},
    {1023, "PARENT"},
    {1027, "STEREOTYPE"},
    {1030, "DATA"},
    {1031, "FONTPROPERTY"},
    {1035, "DATALINK_PATH"},
    {1036, "DATABASE"},
    {1039, "DATALINK"},
    {1040, "DBREFERENCE"},
    {1041, "DATALINKOBJECT"},
    {1042, "Tessark Node Path %d"},
    {1043, "SORTBY"},
    {1046, "STATUSDESC"},
    {1052, "MAPFILE"},
    {1054, "LAUNCH"},
    {1055, "PROCESS ID"},
    {1056, "OPEN NODE"},
    {1060, "VALUES"},
    {1061, "TNIFILE"},
    {1069, "CREATE SES FILE"},
    {1075, "INVALIDSTRING"},
    {1076, "LEFTVALIDSTRING"},
    {1077, "RIGHTVALIDSTRING"},
    {1078, "AUTOMATICSTRING"},
    {1079, "FILEIDENTIFIERS"},
    {1081, "MINIMUM SIZE REF NUMBER"},
    {1082, "CURR_USER"},
    {1083, "NODE LOCK ON"},
    {1084, "LOCK_INFO"},
    {1085, "POSITIONINDEX"},
    {1086, "USEPROTOCOL"},
    {1091, "INFO_HDR_STR"},
    {1102, "Illegal character in node name!\nAvoid:"},
    {1106, "True"},
    {1107, "False"},
    {1120, "Could not locate the Tessark Hierarchy initialization file!"},
    {1121, "Could not open Tessark Hierarchy initialization file\n%s"},
    {1125,
     "Could not locate the datalink function \"%s\"\nPlease ensure that your interface conforms "
     "to the Quelm specification."},
    {1126, "This will remove the database at location\n%s\nAre you sure?"},
    {1127, "Confirm Remove Database"},
    {1132,
     "Tessark Node Initialization file\n%s\nis read only! Tessark will not behave\nas expected."},
    {1149, "Fenwright INI filename"},
    {1163,
     "Force plate stereotype error in the TNI file!\nAll plates must have stereotype FP1, "
     "FP2 etc."},
    {1207, "Node Information"},
    {1213, "Child Count"},
    {1301,
     "The file or folder name is already in use!\nNote that if you use folderless nodes, "
     "name collisions may happen\nbetween nodes in different parts of the hierarchy"},
    {1327,
     "Failed to parse root TNF file\n\n\"%s\"\n\nin the folder\n\n%s\n\nReverting to old "
     "hierarchy!"},
    {1328, "Failed to access root file\n\n\"%s\"\n\nReverting to old hierarchy!"},
    {1329, "Failed to find root path\n\n\"%s\"\n\nReverting to old hierarchy!"},
    {1411, "Failed to rename file '%1'"},
};
}  // namespace

// The span views a static array, so it stays valid while the program runs, and its length follows
// the rows.
std::span<const plat::res::StringEntry> control_strings() { return kStrings; }

}  // namespace resources
