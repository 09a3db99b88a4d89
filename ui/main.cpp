// kelvanor: the desktop program. One run handles one model and ends.
#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "desktop_services.h"
#include "folder_browser.h"
#include "progress_window.h"
#include "qt_file_chooser.h"
#include "run_sequence.h"
#include "settings.h"

int main(int argc, char** argv) {
  using namespace kelvanor;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "kelvanor: needs a display (DISPLAY or WAYLAND_DISPLAY is not set); "
                 "kelvanor-cli writes the report without one\n");
    return 2;
  }
  // A full disk or a file size limit must fail the write, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // The arguments are the model's path; Qt must not take any of them as its own.
  std::string argument_text;
  for (int i = 1; i < argc; ++i) argument_text.append(i > 1 ? " " : "").append(argv[i]);
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  QApplication::setApplicationName("Kelvanor");

  FrmMain window;
  QtFolderBrowser folders(&window);
  QtFileChooser files;
  // Most runs end in the save dialog: it is built while the scan runs.
  QTimer::singleShot(0, &window, [&] { files.Prepare(&window); });
  QtDesktopServices desktop(&window);
  const char* ldrawdir = std::getenv("LDRAWDIR");
  RunContext context{window, folders, files, desktop, SettingsFolder(), ldrawdir ? ldrawdir : ""};
  return ExitStatus(RunSequence(argument_text, context));
}
