/*
 * Answers the program's questions with Qt's modal dialogs and hands files and the priority to the
 * operating system. The file and folder boxes turn Qt's empty string for a cancelled dialog into
 * nullopt, so a returned path is never empty. Both file boxes pass their filter through
 * QtFileFilter first.
 */
#include "ui/desktop_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

#include "core/process_priority.h"
#include "ui/removal_preview.h"

namespace duovex {

void QtDesktopServices::ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QStringLiteral("Duovex"), text);
}

// No is the default button, so pressing Enter at once declines; closing the box counts as No too.
bool QtDesktopServices::Confirm(QWidget* parent, const QString& message) {
  return QMessageBox::question(parent, QStringLiteral("Confirm"), message,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

bool QtDesktopServices::ReviewRemovals(QWidget* parent, const QString& question,
                                       RemovalPlan& plan) {
  return ReviewRemovalPlan(parent, question, plan);
}

std::optional<QString> QtDesktopServices::BrowseFolder(QWidget* parent, const QString& title) {
  const QString folder = QFileDialog::getExistingDirectory(parent, title);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

std::optional<QString> QtDesktopServices::OpenFile(QWidget* parent, const QString& filter,
                                                   const QString& initial_folder) {
  const QString file =
      QFileDialog::getOpenFileName(parent, QString(), initial_folder, QtFileFilter(filter));
  if (file.isEmpty()) return std::nullopt;
  return file;
}

std::optional<QString> QtDesktopServices::SaveFile(QWidget* parent, const QString& filter,
                                                   const QString& initial_folder) {
  const QString file =
      QFileDialog::getSaveFileName(parent, QString(), initial_folder, QtFileFilter(filter));
  if (file.isEmpty()) return std::nullopt;
  return file;
}

// A desktop without a program for the file's type would otherwise answer a click with nothing.
void QtDesktopServices::ShellOpen(const QString& file) {
  // fromLocalFile treats the name as a path, so a "#" or "%" in it is not read as URL syntax.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return;
  // ShellOpen is given no parent, so the message attaches to whichever window is active, or to
  // none.
  ShowError(QApplication::activeWindow(),
            QStringLiteral("No program is set up to open %1.\nThe Compare button of the Results "
                           "page shows it at full size.")
                .arg(file));
}

void QtDesktopServices::SetPriority(int priority_index) { ApplyProcessPriority(priority_index); }

QString QtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are read in pairs of description and patterns. A last part without a partner is dropped,
  // so a filter with no "|" gives an empty string.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Loops over a copy because patterns grows inside the loop; appending to the list being walked
    // could invalidate its iterators.
    for (const QString& pattern : QStringList(patterns)) {
      const QString lower = pattern.toLower();
      if (!patterns.contains(lower)) patterns << lower;
    }
    // Cuts the description at its first parenthesis, since the full pattern list is added again
    // below: "Results files (*.RSL)" becomes "Results files".
    const int open = description.indexOf(QLatin1Char('('));
    if (open >= 0) description.truncate(open);
    filters << description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace duovex
