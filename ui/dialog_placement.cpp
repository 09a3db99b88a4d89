#include "dialog_placement.h"

#include <QScreen>
#include <QWidget>

namespace kelvanor {

void CentreWhileOwnerHidden(QWidget& dialog, const QWidget* owner) {
  if (owner != nullptr && owner->isVisible()) return;
  if (const QScreen* screen = dialog.screen())
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
}

}  // namespace kelvanor
