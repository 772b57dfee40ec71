// What pressing a card button does.
#include "window/GameWindow.h"

namespace qm {

void GameWindow::GameButton_Action(int index) {
  (void)index;
}

}  // namespace qm
