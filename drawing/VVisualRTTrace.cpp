/*
 * Writes a live trace to a stream and reads it back. Both methods go through the fields in the
 * same order, so a change to one needs the same change in the other and a new record version. The
 * data itself is not stored, only its path, which Load looks up again. If nothing is found there,
 * the path is kept in unbound_path_ and Save writes it out unchanged, so the link survives a
 * session without the node.
 */
#include "drawing/VVisualRTTrace.h"

#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/VDataFunctionIdentity.h"
#include "foundation/ResourcePath.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"

void VVisualRTTrace::Save(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VVisualArea::Save(stream);
  if (const auto* function = dynamic_cast<const VDataFunction*>(GetFunction())) {
    WriteDataFunctionRecord(stream, *function);
  } else {
    // A function of no stored kind is kept as the identity.
    WriteDataFunctionRecord(stream, VDataFunctionIdentity());
  }
  stream.WriteULong(static_cast<uint32_t>(line_style_));
  stream.WriteULong(reserved_);
  stream.WriteBool(enabled_ != 0);
  stream.WriteBool(visible_ != 0);
  stream.WriteBool(option_flag_ != 0);
  stream.WriteString(GetData() ? GetData()->GetPath(true, 0) : unbound_path_);
  stream.WriteValue(window_);
  stream.WriteValue(value_axis_);
  stream.WriteValue(display_range_);
  stream.WriteLong(width_);
  stream.WriteDouble(down_level_);
  stream.WriteDouble(up_level_);
  stream.WriteString(down_name_);
  stream.WriteString(up_name_);
  stream.WriteString(start_event_);
  stream.WriteString(stop_event_);
}

void VVisualRTTrace::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  // Checked before anything else is read, as the layout of what follows depends on it.
  if (version != kRecordVersion) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
  // Records written while live traces took no area keep them covering their graph all the same.
  SetStretch(1, 1);
  // The trace's source takes over the function just read, hence the release from its smart
  // pointer.
  Source().SetFunction(ReadDataFunctionRecord(stream).release());
  uint32_t number = 0;
  stream.ReadULong(number);
  line_style_ = static_cast<int32_t>(number);
  stream.ReadULong(reserved_);
  bool flag = false;
  stream.ReadBool(flag);
  enabled_ = flag ? 1 : 0;
  stream.ReadBool(flag);
  visible_ = flag ? 1 : 0;
  stream.ReadBool(flag);
  option_flag_ = flag ? 1 : 0;
  std::string path;
  stream.ReadString(path);
  VDataBarElement* found =
      path.empty() ? nullptr : VDataModelServices::Get().FindApplicationData(path);
  // The cast gives null both for a path not found and for an element that is not data, so the two
  // are treated alike below.
  Source().SetData(dynamic_cast<VData*>(found));
  unbound_path_.clear();
  if (!GetData()) {
    unbound_path_ = path;
    stream.AddMessage(
        LoadMessageText(resources::ids::kExceptionNodeNotInTree, {ExpandResourcePath(path)}));
  }
  AllocateBuffers(true);
  stream.ReadValue(window_);
  stream.ReadValue(value_axis_);
  stream.ReadValue(display_range_);
  stream.ReadLong(width_);
  stream.ReadDouble(down_level_);
  stream.ReadDouble(up_level_);
  stream.ReadString(down_name_);
  stream.ReadString(up_name_);
  stream.ReadString(start_event_);
  stream.ReadString(stop_event_);
}
