import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Quellan 1.0

// The launcher's whole window; closing it ends the launcher with exit code 0.
MainWindow {
    id: mainWindow

    onClosing: Qt.quit()
}
