/*
 * Checks how TextTrayIcon switches between a drawn text and the application icon, which pixels
 * TrayTextPixmap draws, and where balloons go. The icons are constructed with false, and in that
 * state a balloon must reach the fallback callback.
 */
#include "ui/tray_icon.h"

#include <QTest>

#include "ui/icons.h"

namespace duovex {

class TrayIconTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsWithTheProgramHintAndAFramedPicture() {
    TextTrayIcon tray(false);
    QCOMPARE(tray.objectName(), QString("TextTrayIcon1"));
    QCOMPARE(tray.hint(), QString("Duovex"));
    QVERIFY(tray.framed());
  }

  void TextPictureAndApplicationIconAlternate() {
    TextTrayIcon tray(false);
    tray.SetText("37%", true);
    QCOMPARE(tray.text(), QString("37%"));
    QVERIFY(tray.framed());
    // SetPicture has to undo both things SetText left, the text and the frame flag, and still
    // leave an icon to show.
    tray.SetPicture();
    QVERIFY(tray.text().isEmpty());
    QVERIFY(!tray.framed());
    QVERIFY(!tray.icon().isNull());
  }

  void TextPictureIsFramedOnlyWhenAsked() {
    const QImage framed = TrayTextPixmap("5%", true).toImage();
    const QImage plain = TrayTextPixmap("5%", false).toImage();
    // The frame is black at (0, 0) and (15, 15); the unframed picture is white at the same first
    // corner.
    QCOMPARE(framed.pixel(0, 0) & 0xffffff, QRgb(0x000000));
    QCOMPARE(framed.pixel(15, 15) & 0xffffff, QRgb(0x000000));
    QCOMPARE(plain.pixel(0, 0) & 0xffffff, QRgb(0xffffff));
    QVERIFY(plain != TrayTextPixmap(QString(), false).toImage());  // the text is drawn
  }

  void WithoutATrayBalloonsGoToTheFallback() {
    TextTrayIcon tray(false);
    QStringList shown;
    tray.SetBalloonFallback(
        [&](const QString& title, const QString& text) { shown << title << text; });
    tray.ShowBalloon("Comparing completed", "3 duplicates found");
    // The callback appends title, then text, so exactly two entries also show that the balloon was
    // delivered once.
    QCOMPARE(shown, (QStringList{"Comparing completed", "3 duplicates found"}));
  }
};

int RunTrayIconTest(int argc, char** argv) {
  TrayIconTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "tray_icon_test.moc"
