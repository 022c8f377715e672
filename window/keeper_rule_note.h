#pragma once
// The words the Results page and the compare window add under the shown pair when the keeper
// rules choose the file to keep: which side the rules keep and the rule that decided.

#include <QString>

#include "app/application.h"

namespace duovex {

// "by the rules: File2, kept: preferred folder 1 of 3" for the pair in `row`, `first` and
// `second` naming its sides; empty with the rules off (the pages then read as without them).
QString KeeperRuleNote(Application& app, int row, const QString& first, const QString& second);

// `best_line` with the note after it ("; " between them when both have words).
QString WithKeeperRuleNote(const QString& best_line, const QString& note);

}  // namespace duovex
