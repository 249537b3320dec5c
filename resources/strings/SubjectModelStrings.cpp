/*
 * Supplies the words for loading, saving and scaling a subject's kinematic model, along with the
 * measurement range warning and the short side letters. The entries sit in one constant array, and
 * the accessor at the end lends it out without copying. The ids are written here as plain numbers
 * and named in SubjectModelStrings.h, so an id changed in one place must be changed in the other
 * by hand: the compiler does not compare them.
 */
#include "resources/strings/SubjectModelStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// The placeholders fix the number, order and type of the arguments a caller passes. 52768 takes a
// string, a whole number and a string, while 52586 takes a string and three floating-point values:
// the measured one, then the two ends of the range. A new wording must keep that order. 52776 has
// no placeholder and ends in a space, so a detail can follow it directly. Entries are not sorted
// by id: 52782 stands after 52786.
constexpr plat::res::StringEntry kStrings[] = {
    {51464, "Failed to scale model!"},
    {52714, "Replace %s?"},
    {52715, "Update %s?"},
    {52716, "Scale Kinematic Model?"},
    {52760, "Unable to open model file '%s' for loading"},
    {52761, "Unable to open model file '%s' for saving"},
    {52762, "Unspecified reading error"},
    {52763, "Unspecified writing error"},
    {52764, "Document has an invalid root element %s"},
    {52765, "Document has an invalid version number '%s'"},
    {52766, "Element %s must contain attribute %s"},
    {52767, "Element %s attribute %s refers to unidentified IDREF '%s'"},
    {52768, "Element %s can only contain %d child element %s"},
    {52769, "Element %s must contain element %s"},
    {52770, "Segment %s not recognized for subject"},
    {52771, "Element %s attribute %s has non unique IDREF value '%s'"},
    {52772, "Element %s attribute %s constains bad data '%s'"},
    {52773, "Element %s must contain at least %d child element %s"},
    {52774, "Quelm Skeleton Template (*.qst)|*.qst|"},
    {52775, "Quelm Skeleton (*.qsk)|*.qsk|"},
    {52776, "Unable to set attribute: "},
    {52777, "Optimising Indeterminate Joint"},
    {52778,
     "No frame of the trial gives the pose of a segment of the model: there is nothing to "
     "scale it to."},
    {52779,
     "The centre of joint %s cannot be found: %d frames give the poses of both its "
     "segments, and at least two frames turned apart are needed."},
    {52780, "Segment %s has no usable pose in the trial and keeps its model values."},
    {52781,
     "Segment %s has a pose without volume at frame %d: its defining markers lie on one "
     "line."},
    {52783,
     "There is no kinematic model to scale here: select a subject's Skeleton folder or one of "
     "its segments, after loading a subject model."},
    {52784, "The kinematic model is held in its scaled form and is not scaled again."},
    {52785, "Element %s attribute %s holds a number out of range '%s'"},
    {52786,
     "Element %s attribute %s would be written as '%s', which no model file can hold: the "
     "model is not saved."},
    {52782,
     "The skeleton has %d root segments, and a subject model file holds one.\nMake one "
     "segment the root (Set As Root Segment) and save again."},
    {52787,
     "The subject model file '%s' was changed by another report or program since this "
     "subject's model was loaded from it or saved to it.\nReplace it with this subject's "
     "model?"},
    {52788, "The subject model file '%s' was not loaded:"},
    {52789,
     "'%s' is not a subject model file: the name of a model file ends in .qsk, that of a "
     "template in .qst."},
    {52586,
     "The subject measurement \"%s\" has value %f.\nThis is outside the legal range of %f "
     "to %f.\nPlease edit the legal range."},
    {52463, "L"},
    {52464, "R"},
};
}  // namespace

std::span<const plat::res::StringEntry> subject_model_strings() { return kStrings; }

}  // namespace resources
