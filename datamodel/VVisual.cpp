/*
 * Subscribes a visual to a data node; null is ignored.
 */
#include "datamodel/VVisual.h"

#include "datamodel/VDataTimeSeries.h"

void VVisual::ObserveData(VData* data) {
  if (!data) return;
  if (dynamic_cast<VDataTimeSeries*>(data)) data->ShowEventContextInTimeBar();
  Observe(data);
}
