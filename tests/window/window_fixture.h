#pragma once
// The window tests' fixture: a fresh temporary home folder (playing the executable's folder,
// with its own Data/ and Options.ini), scripted desktop services, the window's events, a started
// Application and the main window built on them.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "ui/desktop_services.h"
#include "window/main_window.h"
#include "window/window_events.h"

namespace duovex::test {

// Answers questions from scripts instead of opening modal dialogs; records what was asked.
class ScriptedServices : public DesktopServices {
 public:
  QStringList errors;
  QStringList confirmations;
  QStringList opened;
  std::vector<int> priorities;
  std::deque<bool> confirm_answers;
  std::deque<std::optional<QString>> folder_answers;
  std::deque<std::optional<QString>> open_answers;
  std::deque<std::optional<QString>> save_answers;

  void ShowError(QWidget* parent, const QString& text) override;
  bool Confirm(QWidget* parent, const QString& message) override;
  std::optional<QString> BrowseFolder(QWidget* parent, const QString& title) override;
  std::optional<QString> OpenFile(QWidget* parent, const QString& filter,
                                  const QString& initial_folder) override;
  std::optional<QString> SaveFile(QWidget* parent, const QString& filter,
                                  const QString& initial_folder) override;
  void ShellOpen(const QString& file) override;
  void SetPriority(int priority_index) override;
};

struct WindowOptions {
  // Content of Data/Options.ini, written before start-up; "%HOME%" stands for home().
  QString options_ini = {};
  QStringList folders = {};  // created under home() before start-up
  // Files written under home() before start-up: relative path, then content.
  std::vector<std::pair<QString, QByteArray>> files = {};
  bool tray_available = false;  // offscreen displays have no tray; tests may pretend one
};

class WindowFixture {
 public:
  explicit WindowFixture(const WindowOptions& options = {});
  ~WindowFixture();

  // The home folder with a trailing separator.
  QString home() const;
  // home() + relative, with parent folders; returns the full path.
  QString MakeFolder(const QString& relative) const;
  QString WriteFile(const QString& relative, const QByteArray& bytes) const;

  TForm1& form() { return *form_; }
  Application& app() { return *app_; }
  ScriptedServices& services() { return services_; }
  WindowEvents& events() { return events_; }

  template <typename T>
  T* Find(const QString& name) const {
    return form_->findChild<T*>(name);
  }

  // The program's shut-down: FormDestroy, the window goes, CloseDatabase, SaveSettings.
  void ShutDown();
  // The [Duovex] value of key in Data/Options.ini as it is on disk.
  QString SavedSetting(const QString& key) const;
  QString SavedFile() const;  // the whole Data/Options.ini

 private:
  QTemporaryDir dir_;
  ScriptedServices services_;
  WindowEvents events_{services_};
  std::unique_ptr<Application> app_;
  std::unique_ptr<TForm1> form_;
};

// A 24-bit BMP of width x height; pixel (x, y) = colour(x, y) as 0xRRGGBB.
QByteArray MakeBmp(int width, int height, unsigned (*colour)(int x, int y));

}  // namespace duovex::test
