#pragma once
// Draws a list row as RowNoteDelegate does, with a short coloured tag at its right end: what the
// row's pair is ("identical", "similar 4/13"), read from a role of the model. The row's text
// stays as its owner wrote it; the tag takes its room from the note, never from the text.

#include "ui/row_note_delegate.h"

namespace duovex {

class VerdictDelegate : public RowNoteDelegate {
  Q_OBJECT

 public:
  // `tag_role` serves the tag's text, `tone_role` a number 0..4 that picks its colour (the most
  // certain verdict first).
  VerdictDelegate(std::function<QString(int row)> note, int tag_role, int tone_role,
                  QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // The colour of tone `tone`, shared with the counts and the filter beside the list.
  static QColor ToneColour(int tone);

 private:
  int tag_role_;
  int tone_role_;
};

}  // namespace duovex
