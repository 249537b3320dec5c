#pragma once
// A pane whose own changes are steps of its report's undo history (a graph pane's layout). The
// steps know the pane by an identity it hands out. A step that reads a whole pane layout back (a
// followed link's jump taken back or made again, a swap of the panes' data) builds new panes in
// place of the old; each new pane then takes over the identity its title had when that layout
// was kept (VUndoPanes), so that the steps made on the pane act on it again, in the order the
// history holds them.
//
// User-interface thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

class IReportDocument;

class VUndoPane {
 public:
  // What the steps know a pane by; only the pane's own kind looks inside.
  class Identity {
   public:
    virtual ~Identity() = default;
  };

  // The pane's identity as it stands now (the content it shows included).
  virtual std::shared_ptr<Identity> GetUndoIdentity() = 0;
  // Takes over the identity a pane of the same kind had, once that pane has gone; an identity
  // of another kind, or of a pane still shown, changes nothing.
  virtual void TakeUndoIdentity(const std::shared_ptr<Identity>& identity) = 0;

 protected:
  VUndoPane() = default;
  ~VUndoPane() = default;
};

// The identities of a report's undo panes by their titles, kept beside a layout.
class VUndoPanes {
 public:
  static VUndoPanes Collect(IReportDocument* report);
  // Each pane the report now shows takes over the identity kept under its title. Titles that
  // more than one pane had, or has now, are passed over: which pane was which is not known.
  void HandOver(IReportDocument* report) const;

 private:
  std::vector<std::pair<std::string, std::shared_ptr<VUndoPane::Identity>>> panes_;
};
