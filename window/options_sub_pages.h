#pragma once
// The five sub-pages of the Options page's PageControl2 (TabSheet7 to TabSheet11) with their
// controls, captions and limits. The Options page connects the handlers; this only builds.

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;

namespace duovex {

class KeeperOrderList;
class RadioGroup;
class SpinEdit;

// The controls the handlers read and write, under their form names.
struct OptionsControls {
  // 0 General
  QCheckBox* CheckBox1;        // "Cut Fields"
  QCheckBox* ExtraFormatsBox;  // "Also find PNG, WebP, ..." (ExtraFormats)
  QCheckBox* RawFormatsBox;    // "Also find camera RAW pictures" (RawFormats)
  // "Treat a RAW's own JPEG as a duplicate" (RawJpegDuplicates)
  QCheckBox* RawJpegDuplicatesBox;
  // "Remove a file whose only better copy is on another machine" (RemoteKeepers)
  QCheckBox* RemoteKeepersBox;
  QSpinBox* ThreadsBox;  // Threads, 0..kMaxThreads (0: one per core)
  QComboBox* ComboBox1;  // IDLE, NORMAL, HIGH
  QPushButton* BitBtn4;  // "Apply"
  QLabel* Label27;       // "Current Priority: ..."
  // 1 Database
  QCheckBox* CheckBox4;                   // "Allow DataBase AutoSaving"
  SpinEdit* SpinEdit4;                    // AutoSaveInterval, 10..10000
  QPushButton* BitBtn13;                  // "Optimize DataBase"
  QPushButton* ImportFingerprintsButton;  // "Import fingerprints..." (bundles of fingerprints)
  QLabel* ImportFingerprintsResult;       // what the last import did
  QProgressBar* Gauge6;
  QLabel* Label54;  // "DataBase Size: ..."
  // 2 Garbage
  QCheckBox* CheckBox3;              // "No delete, move to Garbage"
  QCheckBox* UseSystemTrashBox;      // "Move removed files to the system trash" (UseSystemTrash)
  QPushButton* BitBtn12;             // "Browse..."
  QLabel* Label47;                   // the garbage folder
  QCheckBox* KeepStructureBox;       // "Keep the folder structure ..." (GarbageKeepStructure)
  QComboBox* ReplaceWithBox;         // remove, reflink, hard link, symbolic link (ReplaceWith)
  QCheckBox* SidecarsBox;            // "Move sidecars with their picture" (MoveSidecars)
  QLineEdit* SidecarExtensionsEdit;  // SidecarExtensions
  QCheckBox* SidecarTwinsBox;        // "Also a RAW's JPEG twin ..." (SidecarTwins)
  // 3 Similar Images Detecting
  SpinEdit* SpinEdit5;     // Difference, 0..500
  SpinEdit* SpinEdit6;     // HWMlp as a percentage, 0..1000
  QCheckBox* TolerantBox;  // "Tolerant matching" (TolerantMatching)
  // "Also find crops of up to a tenth per side (slow on large runs)" (TolerantCrops), enabled
  // with tolerant matching
  QCheckBox* TolerantCropsBox;
  QCheckBox* AcrossFoldersBox;  // "Only across folders" (AcrossFoldersOnly)
  // 4 Rating Rules
  RadioGroup* RadioGroup4;           // "File Size"
  RadioGroup* RadioGroup3;           // "Resolution"
  QSlider* TrackBar2;                // ResolutionEffectOnRating, 0..10
  QCheckBox* KeepByRulesBox;         // "Choose the file to keep by rules" (KeepByRules)
  KeeperOrderList* KeeperRulesList;  // KeeperRules: the ticked rules in the order arranged
};

// The texts of ListBox2's rows; row index = sub-page index.
inline constexpr int kOptionsSubPageCount = 5;
inline constexpr const char* kOptionsRows[kOptionsSubPageCount] = {
    "General", "Database", "Garbage", "Similar Images Detecting", "Rating Rules"};

// Adds the five sub-pages to pages, in row order.
OptionsControls BuildOptionsSubPages(QStackedWidget& pages);

}  // namespace duovex
