#include "datamodel/VEventContext.h"

void VEventContext::ExportToExcel(VExcelExport& target) { VTreeNode::ExportToExcel(target); }
