// kelvanor.exe: the desktop program on Windows. One run handles one model and ends.
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <objbase.h>

#include "console.h"
#include "dialogs.h"
#include "progress_window.h"
#include "run_sequence.h"
#include "settings.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace kelvanor;
  // The folder chooser is a shell dialog: it needs COM on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  // The model's path, as the system split it (quotes round a path with
  // spaces removed), joined again as one text.
  const auto arguments = console::Arguments(0, nullptr);
  std::string argument_text;
  for (std::size_t i = 1; i < arguments.size(); ++i) argument_text.append(i > 1 ? " " : "").append(arguments[i]);

  FrmMain window;
  Win32FolderBrowser folders(window.window());
  Win32FileChooser files;
  Win32DesktopServices desktop(window.window());
  RunContext context{
      window, folders, files, desktop, SettingsFolder(), Environment("LDRAWDIR").value_or(""), SharedLDrawIniPath()};
  const int status = ExitStatus(RunSequence(argument_text, context));
  CoUninitialize();
  return status;
}
