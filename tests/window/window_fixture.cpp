/*
 * Runs a real Application and main window over a temporary folder, with queued answers standing in
 * for dialogs. The constructor puts files on disk first, then starts the application, then builds
 * the form, so start-up finds whatever the test prepared. Each question takes one answer from the
 * front of its queue, and what was asked or opened is kept for the test to compare. The Saved
 * functions read the disk afresh, not the application's memory.
 */
#include "tests/window/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

namespace duovex::test {

void ScriptedServices::ShowError(QWidget*, const QString& text) { errors << text; }

// The message is recorded even when no answer is scripted, and an empty script means No. With one
// scripted true, the first question gets Yes and the second No. ReviewRemovals is not overridden,
// so it also ends up here and leaves its plan untouched.
bool ScriptedServices::Confirm(QWidget*, const QString& message) {
  confirmations << message;
  if (confirm_answers.empty()) return false;
  const bool answer = confirm_answers.front();
  confirm_answers.pop_front();
  return answer;
}

namespace {
// An empty script and a scripted nullopt look the same to the caller: the dialog was cancelled.
// The answer is swapped out before pop_front destroys the element it lives in.
std::optional<QString> TakeFront(std::deque<std::optional<QString>>& answers) {
  if (answers.empty()) return std::nullopt;
  std::optional<QString> answer;
  answer.swap(answers.front());
  answers.pop_front();
  return answer;
}
}  // namespace

std::optional<QString> ScriptedServices::BrowseFolder(QWidget*, const QString&) {
  return TakeFront(folder_answers);
}
std::optional<QString> ScriptedServices::OpenFile(QWidget*, const QString&, const QString&) {
  return TakeFront(open_answers);
}
std::optional<QString> ScriptedServices::SaveFile(QWidget*, const QString&, const QString&) {
  return TakeFront(save_answers);
}
void ScriptedServices::ShellOpen(const QString& file) { opened << file; }
void ScriptedServices::SetPriority(int priority_index) { priorities.push_back(priority_index); }

WindowFixture::WindowFixture(const WindowOptions& options) {
  for (const QString& folder : options.folders) MakeFolder(folder);
  for (const auto& [relative, bytes] : options.files) WriteFile(relative, bytes);
  // Written after options.files, so it replaces a Data/Options.ini given there. When empty, no
  // file is written here. Since home() ends in a slash, "%HOME%pics" becomes a full path.
  if (!options.options_ini.isEmpty()) {
    QString ini = options.options_ini;
    ini.replace(QStringLiteral("%HOME%"), home());
    WriteFile(QStringLiteral("Data/Options.ini"), ini.toUtf8());
  }
  app_ = std::make_unique<Application>(home().toStdString(), events_);
  // A fixed clock text, set before Start, keeps log lines the same from run to run.
  app_->status.SetClockText([] { return std::string("T"); });
  app_->Start();
  form_ = std::make_unique<TForm1>(*app_, events_, options.tray_available);
}

// Calls neither FormDestroy nor Shutdown; a test that wants the clean exit calls ShutDown itself.
// Members go in reverse order: the form before the application, the temporary folder last.
WindowFixture::~WindowFixture() = default;

QString WindowFixture::home() const { return dir_.path() + QLatin1Char('/'); }

QString WindowFixture::MakeFolder(const QString& relative) const {
  QString full = home() + relative;
  QDir().mkpath(full);
  return full;
}

QString WindowFixture::WriteFile(const QString& relative, const QByteArray& bytes) const {
  QString full = home() + relative;
  QDir().mkpath(QFileInfo(full).path());
  QFile file(full);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(full));
  }
  return full;
}

// Afterwards form() and Find must not be used, as form_ is null. The folder stays until the
// fixture goes, so saved files can still be read.
void WindowFixture::ShutDown() {
  form_->FormDestroy();
  form_.reset();
  app_->Shutdown();
}

QString WindowFixture::SavedFile() const {
  QFile file(home() + QStringLiteral("Data/Options.ini"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

QString WindowFixture::SavedSetting(const QString& key) const {
  const QString text = SavedFile();
  // The lazy capture with an optional carriage return turns "Difference=33\r" into "33". The first
  // line with the key counts, whatever its section, and a missing key reads like an empty value.
  const QRegularExpression line(
      QStringLiteral("^%1=(.*?)\\r?$").arg(QRegularExpression::escape(key)),
      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(text);
  return match.hasMatch() ? match.captured(1) : QString();
}

QByteArray MakeBmp(int width, int height, unsigned (*colour)(int x, int y)) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 3 needs 9 bytes and takes 12.
  const int row_bytes = (width * 3 + 3) / 4 * 4;
  const int image_bytes = row_bytes * height;
  QByteArray bmp(54 + image_bytes, '\0');
  auto* data = reinterpret_cast<uchar*>(bmp.data());
  data[0] = 'B';
  data[1] = 'M';
  qToLittleEndian<quint32>(54 + image_bytes, data + 2);
  qToLittleEndian<quint32>(54, data + 10);
  qToLittleEndian<quint32>(40, data + 14);
  qToLittleEndian<qint32>(width, data + 18);
  qToLittleEndian<qint32>(height, data + 22);  // positive: rows bottom-up
  qToLittleEndian<quint16>(1, data + 26);
  qToLittleEndian<quint16>(24, data + 28);
  qToLittleEndian<quint32>(image_bytes, data + 34);
  for (int y = 0; y < height; ++y) {
    // Picture row 0 is stored last. With height 2, y = 0 starts one row_bytes after the header and
    // y = 1 directly after it.
    uchar* row = data + 54 + (height - 1 - y) * row_bytes;
    for (int x = 0; x < width; ++x) {
      const unsigned rgb = colour(x, y);
      row[x * 3 + 0] = rgb & 0xff;
      row[x * 3 + 1] = (rgb >> 8) & 0xff;
      row[x * 3 + 2] = (rgb >> 16) & 0xff;
    }
  }
  return bmp;
}

}  // namespace duovex::test
