/*
 * Writes JSON to a stream one token at a time, keeping a stack of the open objects and arrays.
 * Every value call first goes through BeforeValue, which writes the comma and newline between
 * siblings, except straight after Key, where the value follows the colon on the same line. The End
 * calls pop a level, put the closing bracket on its own line only when the container held
 * something, and add a final newline when the outermost value closes. Key must be followed by
 * exactly one value call.
 */
#include "tools/zelkor9ctl/JsonWriter.h"

#include "text/Utf.h"

#include <cmath>
#include <cstdio>

namespace zelkor9 {

// Indents two spaces per open level; Layout::Line writes nothing here, so the whole value stays on
// one line.
void JsonWriter::Newline() {
    if (layout_ == Layout::Line) {
        return;
    }
    out_ << '\n';
    for (size_t i = 0; i < levels_.size(); ++i) {
        out_ << "  ";
    }
}

void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A top-level value has no level and gets no separator; inside a container the first member
    // gets only a newline, and each later one a comma before it.
    if (!levels_.empty()) {
        if (!levels_.back().empty) {
            out_ << ',';
        }
        levels_.back().empty = false;
        Newline();
    }
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_ << '{';
    levels_.push_back({false, true});
}

void JsonWriter::EndObject() {
    // Read before popping: an empty container closes as {} or [] on the same line, a filled one on
    // a new line indented to its parent's depth.
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) {
        Newline();
    }
    out_ << '}';
    if (levels_.empty()) {
        out_ << '\n';
    }
}

void JsonWriter::BeginArray() {
    BeforeValue();
    out_ << '[';
    levels_.push_back({true, true});
}

void JsonWriter::EndArray() {
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) {
        Newline();
    }
    out_ << ']';
    if (levels_.empty()) {
        out_ << '\n';
    }
}

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    WriteEscaped(key);
    out_ << (layout_ == Layout::Line ? ":" : ": ");
    afterKey_ = true;
}

void JsonWriter::WriteEscaped(std::string_view text) {
    out_ << '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out_ << "\\\"";
            break;
        case '\\':
            out_ << "\\\\";
            break;
        case '\n':
            out_ << "\\n";
            break;
        case '\r':
            out_ << "\\r";
            break;
        case '\t':
            out_ << "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out_ << escaped;
            } else {
                out_ << c;
            }
        }
    }
    out_ << '"';
}

void JsonWriter::String(std::string_view value) {
    BeforeValue();
    WriteEscaped(value);
}

void JsonWriter::String(std::u16string_view value) {
    String(ToUtf8(value));
}

void JsonWriter::Number(long long value) {
    BeforeValue();
    out_ << value;
}

void JsonWriter::Number(double value) {
    BeforeValue();
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(value)) {
        out_ << "null";
        return;
    }
    char text[32];
    // %.17g gives enough significant digits to read the same double back.
    std::snprintf(text, sizeof text, "%.17g", value);
    out_ << text;
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ << (value ? "true" : "false");
}

void JsonWriter::Null() {
    BeforeValue();
    out_ << "null";
}

} // namespace zelkor9
