// Runs the window tests: all of them, or the one class named by the first argument (CTest runs
// each class as its own test). Every test builds its windows in its own temporary home.

#include <QApplication>
#include <cstring>
#include <vector>

namespace duovex {
int RunQtToolkitTest(int argc, char** argv);
int RunPreviewBoxTest(int argc, char** argv);
int RunTrayIconTest(int argc, char** argv);
int RunFoldersPageTest(int argc, char** argv);
int RunMainWindowTest(int argc, char** argv);
int RunProcessPageTest(int argc, char** argv);
int RunResultsPageTest(int argc, char** argv);
int RunOptionsPageTest(int argc, char** argv);
}  // namespace duovex

namespace {

struct TestClass {
  const char* name;
  int (*run)(int, char**);
};

constexpr TestClass kTests[] = {
    {"QtToolkitTest", duovex::RunQtToolkitTest},
    {"PreviewBoxTest", duovex::RunPreviewBoxTest},
    {"TrayIconTest", duovex::RunTrayIconTest},
    {"FoldersPageTest", duovex::RunFoldersPageTest},
    {"MainWindowTest", duovex::RunMainWindowTest},
    {"ProcessPageTest", duovex::RunProcessPageTest},
    {"ResultsPageTest", duovex::RunResultsPageTest},
    {"OptionsPageTest", duovex::RunOptionsPageTest},
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  // QTest sees the remaining arguments (test functions, -v2 and so on).
  std::vector<char*> args{argv[0]};
  for (int i = only ? 2 : 1; i < argc; ++i) args.push_back(argv[i]);
  int failures = 0;
  bool found = false;
  for (const TestClass& test : kTests) {
    if (only && std::strcmp(only, test.name) != 0) continue;
    found = true;
    failures += test.run(static_cast<int>(args.size()), args.data());
  }
  return found ? failures : 1;
}
