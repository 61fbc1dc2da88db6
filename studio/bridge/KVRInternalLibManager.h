#pragma once

#include <functional>
#include <string>

namespace eng {
class Image;
}

namespace studio {

// Device services: alerts, rating, the album, e-mail, the news pop-up.
class KVRInternalLibManager {
public:
    static void popAlertDialog(const std::string& text);
    static void rateUs();
    // Once per process.
    static void doNewsBlast();
    // The picture is written before this returns; the caller keeps the image. The callback runs
    // exactly once, on a later frame.
    static void saveToAlbum(eng::Image* image, const std::function<void(bool)>& callback,
                            const std::string& album);
    static void sendEmailAndFilePic(const std::string& subject, const std::string& body,
                                    const std::string& attachmentPath);
};

}  // namespace studio
