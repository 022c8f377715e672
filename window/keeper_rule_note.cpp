/*
 * Words the keeper rules' choice for a result row as a short note and joins it to an existing
 * line, with empty strings standing for nothing to say.
 */
#include "window/keeper_rule_note.h"

#include <optional>

#include "app/keeper_setup.h"

namespace duovex {

QString KeeperRuleNote(Application& app, int row, const QString& first, const QString& second) {
  const std::optional<KeeperChoice> choice = KeeperChoiceOfRow(app, row);
  if (!choice) return {};
  // Both values go into one arg call, so a "%2" inside a file name is not replaced.
  return QStringLiteral("by the rules: %1, %2")
      .arg(choice->kept == 0 ? first : second, QString::fromStdString(choice->reason));
}

QString WithKeeperRuleNote(const QString& best_line, const QString& note) {
  if (note.isEmpty()) return best_line;
  if (best_line.isEmpty()) return note;
  return best_line + QStringLiteral("; ") + note;
}

}  // namespace duovex
