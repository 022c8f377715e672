#include "collect/file_list_builder.h"

namespace duovex {

void MakeFileList(Status& status, WorkingSets& sets, const FolderList& scanned,
                  const FolderList& fresh, const FolderList& excluded) {
  // Placeholder until the file list builder lands.
  (void)sets, (void)scanned, (void)fresh, (void)excluded;
  status.SetOperation("Making File List...");
  status.ReportProgressText("Making File List", "");
  status.Log(": Making FileList Started");
  status.SetMaximum(100);
  status.SetProgress(status.Maximum());
  status.Log(": Making FileList Completed");
}

}  // namespace duovex
