/*
 * Turns the numbers of a run into display text without keeping any state: the loading texts share
 * one formatter for durations and one for rates, and input that gives no meaningful rate yields an
 * empty string.
 */
#include "window/run_speed.h"

#include <cmath>

namespace duovex {

QString DurationText(double seconds) {
  // Rounding comes before the unit is chosen, so 59.6 reads "1 min 0 s" and not "60 s"; negative
  // input counts as 0.
  const long long whole = std::llround(std::max(0.0, seconds));
  if (whole < 60) return QStringLiteral("%1 s").arg(whole);
  if (whole < 3600) return QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60);
  return QStringLiteral("%1 h %2 min").arg(whole / 3600).arg(whole % 3600 / 60);
}

namespace {

QString SpeedText(double rate) {
  return QStringLiteral("%1 files per second").arg(rate, 0, 'f', rate < 10 ? 1 : 0);
}

}  // namespace

QString LoadingSpeedText(int done, int total, double seconds) {
  // Keeps zero out of both divisions below, by the seconds and by the rate.
  if (total <= 0 || done <= 0 || seconds <= 0) return {};
  if (done >= total) return LoadingDoneText(total, done, seconds);
  const double rate = done / seconds;
  // With 30 of 120 files done in 10 s, the rate is 3 and the other 90 take 30 s: "3.0 files per
  // second, about 30 s left".
  return QStringLiteral("%1, about %2 left")
      .arg(SpeedText(rate), DurationText((total - done) / rate));
}

QString LoadingDoneText(int files, int measured, double seconds) {
  if (files <= 0 || measured <= 0 || seconds <= 0) return {};
  return QStringLiteral("%1 files in %2, %3")
      .arg(files)
      .arg(DurationText(seconds), SpeedText(measured / seconds));
}

namespace {

QString Counted(long long count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

}  // namespace

QString RunSummaryText(RunOutcome outcome, const RunCounts& counts) {
  const LoadingCounts& loading = counts.loading;
  const QString found = Counted(counts.files_found, "file", "files") + QStringLiteral(" found");
  const QString taken = QStringLiteral("%1 fingerprinted, %2 from the database, %3 failed")
                            .arg(loading.fingerprinted)
                            .arg(loading.reused)
                            .arg(loading.failed);
  switch (outcome) {
    case RunOutcome::kCompleted:
      return QStringLiteral("Last run: %1; %2; %3 found")
          .arg(found, taken, Counted(counts.pairs, "pair", "pairs"));
    case RunOutcome::kStopped:
      return QStringLiteral("Last run stopped: %1 files collected").arg(counts.files_found);
    // Leaves the switch for the final return, which also covers a value outside the enumerators.
    case RunOutcome::kFailed: break;
  }
  return QStringLiteral("Last run failed: %1 files collected").arg(counts.files_found);
}

}  // namespace duovex
