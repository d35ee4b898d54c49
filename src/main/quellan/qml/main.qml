import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Quellan 1.0

Application {
    id: application
}
