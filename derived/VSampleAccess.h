#pragma once
// Reading a data node's value or deviation at a frame from inside an evaluation, which never
// fails: a node that refuses the index (a deviation past the frames it holds) answers the shared
// no-value instead.

#include <cstdint>

class VData;
class VType;

const VType& SampleAt(const VData& data, int32_t frame, bool deviation);
