#pragma once
// The base of the three expression editors ("Add Virtual Marker", "Add Segment", "Add
// Function"): a modeless editor of one expression value under a subject folder. The opening
// gives it the value's name and prefills it from the value's expression or, without one, from
// the data selected in the data bar. OK builds the expression text from the fields and commits
// name and expression to the value. An empty or a taken name is refused with its message before
// the editor closes: it stays open with what was typed, so that nothing typed is lost. So is an
// expression that reads the value itself, directly or through other expression values. Cancel on a
// new value drops it.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "views/VDlgNonModal.h"

class VDataExpressionValue;

class VDlgBase : public VDlgNonModal {
 public:
  static constexpr int32_t kNameControl = 1077;

  VDlgBase(VDataExpressionValue& value, VTreeNode& subject, uint32_t dialog_id,
           plat::Handle parent = plat::kNullHandle);

  // The caption the window takes when it opens; an empty title gives an empty caption.
  virtual void SetTitle(const std::string& title) { title_ = title; }
  const std::string& GetTitle() const { return title_; }
  virtual std::string GetNameField() const = 0;
  virtual void SetNameField(const std::string& name) = 0;
  // The expression text the fields make.
  virtual std::string BuildExpression() const = 0;
  // Fills the fields from the value's expression, or from the names of the selected data.
  virtual void Prefill(const std::string& expression, const std::vector<std::string>& selected) = 0;

  VDataExpressionValue& GetValue() const;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  void ApplyOnOk() override;
  void EndEditing(bool ok) override;
  bool IsNewElement() const override;

 private:
  std::string title_;
  bool committed_ = false;
};
