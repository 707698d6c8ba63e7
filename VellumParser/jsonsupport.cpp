/*
 * Checks the parts of a JSON document that an On-Demand reader would otherwise leave unread.
 * skipValue branches on the value's type and recurses through skipObject and skipArray, which use
 * forEachMember and forEachElement and raise the level by one for each child. isObjectOrArray runs
 * the same walk from the root at level 1, then asks endsCleanly whether anything follows. The
 * first error met stops the walk and is passed back up unchanged.
 */
#include "VellumParser/jsonsupport.h"

namespace jsonsupport {
namespace {

simdjson::error_code skipObject(ondemand::object object, std::size_t level) {
    return forEachMember(
        object, [level](std::string_view, ondemand::value value) { return skipValue(value, level + 1); });
}

simdjson::error_code skipArray(ondemand::array array, std::size_t level) {
    return forEachElement(array, [level](ondemand::value element) { return skipValue(element, level + 1); });
}

} // namespace

simdjson::error_code skipValue(ondemand::value value, std::size_t level) {
    // With the root at level 1, a value at deepestLevel + 1 fails before its type is read; for
    // example, the innermost value of 1025 nested arrays.
    if (level > deepestLevel)
        return simdjson::DEPTH_ERROR;
    ondemand::json_type type;
    if (auto error = value.type().get(type); error != simdjson::SUCCESS)
        return error;
    switch (type) {
    case ondemand::json_type::object: {
        ondemand::object object;
        if (auto error = value.get_object().get(object); error != simdjson::SUCCESS)
            return error;
        return skipObject(object, level);
    }
    case ondemand::json_type::array: {
        ondemand::array array;
        if (auto error = value.get_array().get(array); error != simdjson::SUCCESS)
            return error;
        return skipArray(array, level);
    }
    // Scalars are read only so that simdjson parses and checks their text; the values read are
    // discarded.
    case ondemand::json_type::string: {
        std::string_view text;
        return value.get_string().get(text);
    }
    case ondemand::json_type::number: {
        ondemand::number number;
        return value.get_number().get(number);
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        return value.get_bool().get(flag);
    }
    case ondemand::json_type::null: {
        bool isNull = false;
        if (auto error = value.is_null().get(isNull); error != simdjson::SUCCESS)
            return error;
        // type() judges by the first character, so a token that starts with n but is not exactly
        // null arrives here as false.
        return isNull ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
    // Reached only by a json_type outside the cases above.
    return simdjson::TAPE_ERROR;
}

bool endsCleanly(ondemand::document& document) {
    // simdjson 3.0 has no document::at_end(); a location past the last token is its mark.
    return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

bool isObjectOrArray(ondemand::document& document) {
    ondemand::json_type type;
    if (document.type().get(type) != simdjson::SUCCESS)
        return false;
    // Starts as INCORRECT_TYPE so that a string, number, boolean or null root yields false.
    simdjson::error_code error = simdjson::INCORRECT_TYPE;
    if (type == ondemand::json_type::object) {
        ondemand::object object;
        error = document.get_object().get(object);
        if (error == simdjson::SUCCESS)
            error = skipObject(object, 1);
    } else if (type == ondemand::json_type::array) {
        ondemand::array array;
        error = document.get_array().get(array);
        if (error == simdjson::SUCCESS)
            error = skipArray(array, 1);
    }
    // endsCleanly is asked only after the full walk, since only then does the location stand past
    // the root value; trailing text after a valid root gives false.
    return error == simdjson::SUCCESS && endsCleanly(document);
}

} // namespace jsonsupport
