#include "ui/toolkit/SkinImage.h"

#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelkor9 {

namespace {

// The stretched copies are made once, so the smoother kernel costs nothing per paint.
constexpr Filter kFilter = Filter::Best;

// The best filter enlarges and shrinks a little with the most care; shrinking to half or less
// it samples a kernel so wide that one large picture costs several milliseconds, where the
// good filter's box average looks the same.
Filter FilterFor(Size from, Size to) {
    const bool halved = to.width * 2 <= from.width && to.height * 2 <= from.height;
    return halved ? Filter::Good : kFilter;
}
// Stretched copies kept per picture: its few sizes, and the rows of the fill gauges.
constexpr size_t kMaxCopies = 24;

std::filesystem::path& RootFolder() {
    static std::filesystem::path root;
    return root;
}

} // namespace

class SkinImage::Picture {
public:
    explicit Picture(Image image) : image_(std::move(image)) {}

    const Image& Source() const { return image_; }

    // `source` of the picture stretched to `size`, made on first use.
    const Image& Stretched(Size size, const Rect& source) {
        for (const Copy& copy : copies_) {
            if (copy.size == size && copy.source == source) {
                return copy.image;
            }
        }
        if (copies_.size() >= kMaxCopies) {
            copies_.erase(copies_.begin()); // the oldest goes
        }
        Canvas canvas(size.width, size.height);
        canvas.DrawImage(image_, canvas.Bounds(), source, 1.0, FilterFor(source.GetSize(), size));
        copies_.push_back({size, source, Image::FromCanvas(canvas)});
        return copies_.back().image;
    }

private:
    struct Copy {
        Size size;
        Rect source;
        Image image;
    };
    Image image_;
    std::vector<Copy> copies_;
};

namespace {

// Pictures in use, by path; an entry expires when no control holds its picture.
std::unordered_map<std::string, std::weak_ptr<SkinImage::Picture>>& Loaded() {
    static std::unordered_map<std::string, std::weak_ptr<SkinImage::Picture>> loaded;
    return loaded;
}

} // namespace

void SkinImage::SetRoot(std::filesystem::path appDir) {
    RootFolder() = std::move(appDir);
}

const std::filesystem::path& SkinImage::Root() {
    return RootFolder();
}

SkinImage::SkinImage() = default;
SkinImage::~SkinImage() = default;
SkinImage::SkinImage(const SkinImage&) = default;
SkinImage& SkinImage::operator=(const SkinImage&) = default;
SkinImage::SkinImage(SkinImage&&) noexcept = default;
SkinImage& SkinImage::operator=(SkinImage&&) noexcept = default;

bool SkinImage::Load(std::string_view name) {
    const std::string path = (RootFolder() / std::filesystem::path(name)).string();
    auto& loaded = Loaded();
    if (const auto it = loaded.find(path); it != loaded.end()) {
        if (std::shared_ptr<Picture> shared = it->second.lock()) {
            picture_ = std::move(shared);
            return true;
        }
    }
    std::erase_if(loaded, [](const auto& entry) { return entry.second.expired(); });
    Image image = Image::Load(path);
    if (image.IsNull()) {
        picture_.reset();
        return false;
    }
    picture_ = std::make_shared<Picture>(std::move(image));
    loaded[path] = picture_;
    return true;
}

void SkinImage::Set(Image image) {
    if (image.IsNull()) {
        picture_.reset();
        return;
    }
    picture_ = std::make_shared<Picture>(std::move(image));
}

void SkinImage::Release() {
    picture_.reset();
}

bool SkinImage::IsNull() const {
    return picture_ == nullptr;
}

int SkinImage::Width() const {
    return picture_ != nullptr ? picture_->Source().Width() : 0;
}

int SkinImage::Height() const {
    return picture_ != nullptr ? picture_->Source().Height() : 0;
}

const Image& SkinImage::Source() const {
    static const Image kNone;
    return picture_ != nullptr ? picture_->Source() : kNone;
}

void SkinImage::Draw(Canvas& canvas, const Rect& dest) const {
    if (picture_ != nullptr) {
        Draw(canvas, dest, picture_->Source().Bounds());
    }
}

void SkinImage::Draw(Canvas& canvas, const Rect& dest, const Rect& source) const {
    if (picture_ == nullptr || dest.IsEmpty()) {
        return;
    }
    const Image& image = picture_->Source();
    const Rect part = source.Intersect(image.Bounds());
    if (part.IsEmpty()) {
        return;
    }
    if (part == image.Bounds() && dest.GetSize() == image.GetSize()) {
        canvas.DrawImageAt(image, dest.TopLeft()); // at its own size: nothing to stretch
        return;
    }
    canvas.DrawImageAt(picture_->Stretched(dest.GetSize(), part), dest.TopLeft());
}

} // namespace zelkor9
