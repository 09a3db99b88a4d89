#pragma once

#include "run_sequence.h"

class QWidget;

namespace kelvanor {

/// The message box and the viewer on this desktop.
class QtDesktopServices final : public DesktopServices {
 public:
  explicit QtDesktopServices(QWidget* owner) : owner_(owner) {}
  void MessageBox(const std::string& text) override;
  void StartViewer(const std::string& path) override;

 private:
  QWidget* owner_;
};

}  // namespace kelvanor
