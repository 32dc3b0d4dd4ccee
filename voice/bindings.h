#pragma once

namespace vexo {

class MainWindow;

// Binds the announcement, clip and test-play buttons and the volume slider to their handlers.
void BindVoice(MainWindow& w);

}  // namespace vexo
