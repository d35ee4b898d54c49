.pragma library

// Case conversions of identifiers.

// "Hello World" -> "helloWorld".
function toCamelCase(value) {
    return value.replace(/(?:^\w|[A-Z]|\b\w|\s+)/g, function(match, index) {
        if (+match === 0)
            return ""
        return index === 0 ? match.toLowerCase() : match.toUpperCase()
    })
}

// "alpha-beta_gamma" -> "AlphaBetaGamma".
function toPascalCase(string) {
    return ("" + string)
        .replace(/[-_]+/g, " ")
        .replace(/[^\w\s]/g, "")
        .replace(/\s+(.)(\w*)/g, function(match, first, rest) {
            return first.toUpperCase() + rest.toLowerCase()
        })
        .replace(/\w/, function(first) {
            return first.toUpperCase()
        })
}
