#pragma once

class QWidget;

namespace kelvanor {

/// Centres a dialog on its screen when its owner is not on screen yet (the
/// library and model dialogs come before the progress window is shown).
void CentreWhileOwnerHidden(QWidget& dialog, const QWidget* owner);

}  // namespace kelvanor
