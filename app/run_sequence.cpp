#include "run_sequence.h"

#include <new>

#include "common_dialog.h"
#include "model_scan.h"
#include "parts_list_job.h"
#include "report_job.h"

namespace kelvanor {
namespace {

bool NoFileChosen(const CommonDialog& dialog) {
  return dialog.OSRPathFile().empty() || dialog.OSRPathFile() == "Error";
}

}  // namespace

int ExitStatus(RunEnd end) {
  return end == RunEnd::kFileNotFound || end == RunEnd::kLibraryUnreadable || end == RunEnd::kReportNotWritten ||
                 end == RunEnd::kOutOfMemory
             ? 1
             : 0;
}

namespace {

RunEnd Run(const std::string& argument_text, RunContext& context) {
  CommonDialog dialog(context.files);
  const std::string ldrawini = context.environment("LDRAWINI").value_or("");
  const auto library =
      FindLibraryRoot(context.settings_folder, context.folders, context.browse_start, context.shared_ini, ldrawini);
  if (!library) return RunEnd::kNoLibraryFolder;

  BoundedTexts filter_names{1, {"LDraw Models (*.dat, *.ldr)"}};
  BoundedTexts filter_types{1, {"*.dat;*.ldr"}};
  std::string model, model_dir;
  if (argument_text.empty()) {
    dialog.OSPFileMustExist(true);
    dialog.OSPHideReadOnly(true);
    dialog.OSPPathMustExist(true);
    try {
      dialog.ShowOpen(context.window.Handle(), "", "", filter_names, filter_types, 1, "ldr",
                      "Browse for Model to Generate Parts List For...", false);
    } catch (const DialogError&) {
      return RunEnd::kOpenCancelled;
    }
    if (NoFileChosen(dialog)) return RunEnd::kOpenCancelled;
    model = dialog.OSRPathFile();
    model_dir = dialog.OSRPath();
  } else {
    model_dir = ModelFolder(argument_text);
    if (CannotRead(argument_text)) {
      context.desktop.MessageBox("File not found!");
      return RunEnd::kFileNotFound;
    }
    model = argument_text;
  }

  // The library's own folders, then the user's (from the environment or ldraw.ini).
  std::string library_error;
  const auto opened = OpenLibrary({library->strLDrawDir,
                                   "BaseDirectory",
                                   model_dir,
                                   {ldrawini, library->strWinDir + "ldraw.ini", context.shared_ini},
                                   {},
                                   context.environment},
                                  library_error);
  if (!opened) {
    context.desktop.MessageBox(library_error);
    return RunEnd::kLibraryUnreadable;
  }

  context.window.ShowModelFile(model);
  // Counted by colour too, with parts' BrickLink numbers, for the parts list
  // with pictures and the wanted list.
  ModelNameKeeper observer(context.window);
  ModelScan scan(*opened, observer, true, HeaderKeywords::kBricklink);
  if (!context.window.RunScan([&] { return scan.Run(model); })) return RunEnd::kWindowClosed;

  filter_names.values = {"Text Files (*.txt)", "Parts List with Pictures (*.html)", "BrickLink Wanted List (*.xml)"};
  filter_types.values = {"*.txt", "*.html", "*.xml"};
  context.window.RestoreWindow();
  dialog.OSPHideReadOnly(true);
  dialog.OSPPathMustExist(true);
  dialog.OSPPromptIfExists(true);
  try {
    dialog.ShowSave(context.window.Handle(), "", model_dir, filter_names, filter_types, 1, "txt",
                    "Save Parts List As...");
  } catch (const DialogError&) {
    // Without results of its own the dialog would still hold the model's
    // path: never write there.
    return RunEnd::kSaveCancelled;
  }
  if (NoFileChosen(dialog)) return RunEnd::kSaveCancelled;

  const std::string report_path = dialog.OSRPathFile();
  const std::uint32_t type = dialog.udtOFN().nFilterIndex;
  std::optional<std::string> error;
  if (type == 2) {
    // The pictures take a while: drawn with the window up, counting them.
    PartsListFileResult result;
    if (!context.window.RunScan([&] {
          result = WritePartsListFile(report_path, model, observer.name(), scan, *opened, &context.window);
          return !result.stopped;
        }))
      return RunEnd::kWindowClosed;
    error = result.error;
  } else {
    error =
        type == 3 ? WriteWantedListFile(report_path, model, scan, *opened) : WriteReportFile(report_path, model, scan);
  }
  if (error) {
    context.desktop.MessageBox(*error);
    return RunEnd::kReportNotWritten;
  }
  context.desktop.StartViewer(report_path);
  return RunEnd::kViewerStarted;
}

}  // namespace

RunEnd RunSequence(const std::string& argument_text, RunContext& context) {
  try {
    return Run(argument_text, context);
  } catch (const std::bad_alloc&) {
    // What was taken is given back by now; an old report is untouched.
    context.desktop.MessageBox(kOutOfMemory);
    return RunEnd::kOutOfMemory;
  }
}

}  // namespace kelvanor
