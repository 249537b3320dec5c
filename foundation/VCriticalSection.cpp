/*
 * Forwards each call to the platform's critical section.
 */
#include "foundation/VCriticalSection.h"

#include "platform/sys/CriticalSection.h"

VCriticalSection::VCriticalSection() : section_(std::make_unique<plat::sys::CriticalSection>()) {}

// Defined here because unique_ptr needs the complete type to delete it.
VCriticalSection::~VCriticalSection() = default;

bool VCriticalSection::Lock() {
  section_->lock();
  return true;
}

bool VCriticalSection::Unlock() { return section_->unlock(); }

bool VCriticalSection::TryLock() { return section_->try_lock(); }
