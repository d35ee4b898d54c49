.pragma library

// Object names made of an owner's object name, a full stop and a name.

function ObjectNameGeneratorException(message) {
    this.message = message
    this.errorStack = new Error().stack
}

ObjectNameGeneratorException.prototype.toString = function() {
    return this.message + "\n" + this.errorStack
}

// The object name of the nearest named ancestor of `item` (or of `root` when there is
// none), a full stop and `name`.
function generate(item, root, name) {
    if (root === null || root === undefined)
        throw new ObjectNameGeneratorException("root item cannot be null")
    if (!root.objectName)
        throw new ObjectNameGeneratorException("root must have a non empty object name")
    if (!name)
        throw new ObjectNameGeneratorException("name cannot be empty")
    var owner = item ? item.parent : null
    while (owner && !owner.objectName)
        owner = owner.parent
    if (!owner)
        owner = root
    return owner.objectName + "." + name
}

// "<parent's object name>.<name>" when both are set, otherwise `name`.
function getName(parent, name) {
    if (parent && parent.objectName && name)
        return parent.objectName + "." + name
    return name
}
