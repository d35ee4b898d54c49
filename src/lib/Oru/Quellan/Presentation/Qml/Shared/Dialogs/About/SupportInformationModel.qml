import QtQuick 2.12

// The support contacts of the about dialog: placeholders until the real ones are known.
ListModel {
    ListElement {
        name: "Support Europe"
        mail: "support-europe@example.com"
        phone: "Phone: +00 000 000 001"
        mobile: "Mobile: +00 000 000 101"
    }

    ListElement {
        name: "Support America"
        mail: "support-america@example.com"
        phone: "Phone: +00 000 000 002"
        mobile: "Mobile: +00 000 000 102"
    }

    ListElement {
        name: "Support Asia"
        mail: "support-asia@example.com"
        phone: "Phone: +00 000 000 003"
        mobile: "Mobile: +00 000 000 103"
    }

    ListElement {
        name: "Support Pacific"
        mail: "support-pacific@example.com"
        phone: "Phone: +00 000 000 004"
        mobile: "Mobile: +00 000 000 104"
    }
}
