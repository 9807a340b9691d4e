#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9 {

// A small streaming JSON writer with pretty printing. Strings are UTF-8 on input; UTF-16
// model texts are converted with ToUtf8 first, so a lone surrogate shows as U+FFFD and a
// NUL as \u0000 instead of breaking the output.
class JsonWriter {
public:
    enum class Layout {
        Pretty, // one member per line, indented by two spaces
        Line,   // the whole value on one line, for a stream of JSON lines
    };

    explicit JsonWriter(std::ostream& out, Layout layout = Layout::Pretty)
        : out_(out), layout_(layout) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void String(std::string_view value);
    void String(std::u16string_view value);
    void Number(long long value);
    void Number(double value);
    void Bool(bool value);
    void Null();

private:
    void BeforeValue();
    void Newline();
    void WriteEscaped(std::string_view text);

    struct Level {
        bool array;
        bool empty;
    };
    std::ostream& out_;
    Layout layout_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

} // namespace zelkor9
