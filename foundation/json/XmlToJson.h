#pragma once

class JsonValue;
class XmlNode;

// JSON form of answers: element names become member names, repeated names
// become arrays, leaf elements become strings and attributes become members
// named "-" + attribute name. Clients depend on exactly this shape.

// Appends the conversion of element to parent (an object or an array):
//   - into an array it is a new unnamed object, elsewhere an object named
//     after the element; a null element appends an empty object, named with
//     the empty name unless the parent is an array;
//   - an element without child elements becomes a string of its text
//     (empty, never null); its attributes are kept on that value but do not
//     appear in its JSON text;
//   - otherwise each group of children in name order: one child becomes a
//     member, several an array named after them holding the children in
//     document order; the element's own text is dropped; then its
//     attributes follow as members.
void xmlNodeToJson(const XmlNode* element, JsonValue& parent);

// Appends one string member "-" + name per attribute, in name order.
void xmlAttributesToJson(const XmlNode& element, JsonValue& target);
