#include "datamodel/VInterface.h"

int32_t VInterface::Import(VTreeNode&) { return 0; }
