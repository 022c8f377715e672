#pragma once
// The Options page's "Decisions" list: every decision with its kind, time and files (where they
// were last seen), a search over the paths, and "Forget" and "Forget all". The handlers only
// adapt: they call app/decision_actions.h and show what failed.

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace duovex {

class Application;
class WindowEvents;

class DecisionsPage : public QWidget {
  Q_OBJECT

 public:
  DecisionsPage(Application& app, WindowEvents& events, QWidget* parent = nullptr);

  // Reads the decisions again and lists those whose kind or a path holds the search text.
  void Refresh();
  void ForgetClick();     // the selected decisions
  void ForgetAllClick();  // after the question

 private:
  Application& app_;
  WindowEvents& events_;
  QLineEdit* search_;
  QTreeWidget* list_;
  QPushButton* forget_;
  QPushButton* forget_all_;
};

}  // namespace duovex
