#pragma once
// "Send To Excel" of the data bar's tree: the selected node writes its data into a new workbook
// made from the template workbook of the preference "Excel Template File". The person says
// where the workbook goes (starting in the preference "Excel Export Folder", named after the
// node); a workbook that is there already is replaced only when the person agrees. A failure is
// said once, with its cause, and leaves no file.
//
// User-interface thread only.

class VTreeNode;

// False when nothing was written (no node, cancelled, or failed).
bool SendNodeToExcel(VTreeNode* node);
