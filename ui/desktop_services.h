#pragma once
// The desktop's questions and operating-system services behind one seam: message boxes, the
// file and folder boxes, opening a file in its associated program and the process priority.
// The program uses QtDesktopServices; tests substitute scripted answers so no modal dialog
// ever blocks them and no test renices itself.

#include <QString>
#include <optional>

#include "results/removal_plan.h"

class QWidget;

namespace duovex {

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;

  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  virtual bool Confirm(QWidget* parent, const QString& message) = 0;  // true only for Yes
  // The confirmation of a removal with its plan: true only for Yes, `plan` then with the
  // entries the user unticked no longer chosen. By default the plain confirmation.
  virtual bool ReviewRemovals(QWidget* parent, const QString& question, RemovalPlan& plan) {
    (void)plan;
    return Confirm(parent, question);
  }
  virtual std::optional<QString> BrowseFolder(QWidget* parent, const QString& title) = 0;
  // filter in the engine's "description|pattern" form.
  virtual std::optional<QString> OpenFile(QWidget* parent, const QString& filter,
                                          const QString& initial_folder) = 0;
  virtual std::optional<QString> SaveFile(QWidget* parent, const QString& filter,
                                          const QString& initial_folder) = 0;
  virtual void ShellOpen(const QString& file) = 0;
  virtual void SetPriority(int priority_index) = 0;
};

class QtDesktopServices : public DesktopServices {
 public:
  void ShowError(QWidget* parent, const QString& text) override;
  bool Confirm(QWidget* parent, const QString& message) override;
  bool ReviewRemovals(QWidget* parent, const QString& question, RemovalPlan& plan) override;
  std::optional<QString> BrowseFolder(QWidget* parent, const QString& title) override;
  std::optional<QString> OpenFile(QWidget* parent, const QString& filter,
                                  const QString& initial_folder) override;
  std::optional<QString> SaveFile(QWidget* parent, const QString& filter,
                                  const QString& initial_folder) override;
  void ShellOpen(const QString& file) override;
  void SetPriority(int priority_index) override;
};

// "Results files (*.RSL)|*.RSL" -> "Results files (*.RSL *.rsl)": the Qt form of a filter.
// The lower-case pattern is added because Linux file names are case-sensitive and a file saved
// as "pairs.rsl" should still be offered.
QString QtFileFilter(const QString& filter);

}  // namespace duovex
