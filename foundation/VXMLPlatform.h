#pragma once
// Start and stop of the XML parser library, held by the authoring application object: it starts
// the library in its constructor and stops it in its destructor, after every document is gone.
// The viewer has no XML documents and never starts the library.
//
// The library counts nested starts, so a test may start its own while a program's is running.

class VXMLPlatform {
 public:
  VXMLPlatform() = default;
  // Stops the library when this object started it.
  ~VXMLPlatform();
  VXMLPlatform(const VXMLPlatform&) = delete;
  VXMLPlatform& operator=(const VXMLPlatform&) = delete;

  // Starts the library with its default locale; a failure leaves the flag clear and says nothing.
  void InitialiseXMLPlatform();
  // Stops the library when the flag is set and clears the flag; a failure is swallowed.
  void TerminateXMLPlatform();
  bool IsInitialised() const { return initialised_; }

 private:
  bool initialised_ = false;
};
