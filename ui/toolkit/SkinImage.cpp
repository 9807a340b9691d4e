#include "ui/toolkit/SkinImage.h"

#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelkor9 {

namespace {

// The stretched copies are made once, so the smoother kernel costs nothing per paint.
constexpr Filter kFilter = Filter::Best;

// The best filter gives the smoothest result for the stretches the screen scale makes (at most
// twice as large, or a little smaller). Far beyond that (a panel frame stretched over a large
// box, a picture shrunk to half) its kernel costs several milliseconds per picture, where the
// good filter looks the same.
Filter FilterFor(Size from, Size to) {
    const auto within = [](int source, int target) {
        return target * 2 > source && target <= source * 2;
    };
    return within(from.width, to.width) && within(from.height, to.height) ? kFilter : Filter::Good;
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

// Pictures decoded ahead of their loads on a thread of their own.
class Preloader {
public:
    void Start(std::vector<std::string> paths) {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) {
            return;
        }
        pending_.insert(paths.begin(), paths.end());
        thread_ = std::jthread([this, paths = std::move(paths)](std::stop_token stop) {
            for (const std::string& path : paths) {
                if (stop.stop_requested()) {
                    break;
                }
                Image image = Image::Load(path);
                std::lock_guard guard(mutex_);
                if (pending_.erase(path) > 0) {
                    ready_.emplace(path, std::move(image));
                }
                changed_.notify_all();
            }
            std::lock_guard guard(mutex_);
            pending_.clear();
            changed_.notify_all();
        });
    }

    // The preloaded picture of `path`; nothing when it is not one of them.
    std::optional<Image> Take(const std::string& path) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !pending_.contains(path); });
        const auto it = ready_.find(path);
        if (it == ready_.end()) {
            return std::nullopt;
        }
        Image image = std::move(it->second);
        ready_.erase(it);
        return image;
    }

    void Stop() {
        thread_ = std::jthread();
        std::lock_guard lock(mutex_);
        pending_.clear();
        ready_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_set<std::string> pending_;
    std::unordered_map<std::string, Image> ready_;
    std::jthread thread_;
};

Preloader& Preloaded() {
    static Preloader preloader;
    return preloader;
}

Image ReadPath(const std::string& path) {
    if (std::optional<Image> preloaded = Preloaded().Take(path)) {
        return std::move(*preloaded);
    }
    return Image::Load(path);
}

} // namespace

void SkinImage::Preload(std::vector<std::string> names) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back((RootFolder() / std::filesystem::path(name)).string());
    }
    Preloaded().Start(std::move(paths));
}

void SkinImage::EndPreload() {
    Preloaded().Stop();
}

Image SkinImage::ReadImage(std::string_view name) {
    return ReadPath((RootFolder() / std::filesystem::path(name)).string());
}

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
    Image image = ReadPath(path);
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
