/*
 * Fetches the precision from the preferences store on each call.
 */
#include "datamodel/VValuePreferences.h"

#include "prefstore/VPreferences.h"

int GetFloatingPointPrecision() { return VPreferences::Instance().floating_point_precision; }
