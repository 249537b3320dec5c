/*
 * Pairs a successful start of the parser library with one stop, using a flag that records whether
 * this object's start is still open.
 */
#include "foundation/VXMLPlatform.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

VXMLPlatform::~VXMLPlatform() { TerminateXMLPlatform(); }

void VXMLPlatform::InitialiseXMLPlatform() {
  if (initialised_) return;  // one start per flag, so one stop balances it
  try {
    xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale, nullptr, nullptr,
                                          nullptr);
    // Reached only when Initialize did not throw, so a failed start is not followed by a stop.
    initialised_ = true;
  } catch (const xercesc::XMLException&) {
  }
}

void VXMLPlatform::TerminateXMLPlatform() {
  if (!initialised_) return;
  try {
    xercesc::XMLPlatformUtils::Terminate();
  } catch (const xercesc::XMLException&) {
  }
  // Cleared even after a caught exception, so the destructor does not stop the library a second
  // time.
  initialised_ = false;
}
