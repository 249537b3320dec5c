#include "views/VViewText.h"

FW_DEFINE_CREATABLE(VViewText, plat::fw::View);
