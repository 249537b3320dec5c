#pragma once
// The display text of a data path ("3 1/LKneeAngles"), as shown when a path cannot be resolved
// while a report is read: each folder key "<type> <counter>" is shown with its element type's
// default name from the string table ("Angles 1/LKneeAngles"). The last part, the data object's
// name, is shown as it is.

#include <string>

std::string ExpandResourcePath(const std::string& path);
