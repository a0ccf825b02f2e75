// The upload of one writer's outputs: made on the first output sent, so a
// writer that uploads nothing never touches the network; the line numbers run
// on across the outputs it sends.
#pragma once

#include <memory>
#include <string>

#include "app/RunSettings.h"
#include "export/HttpUpload.h"
#include "export/UploadLines.h"

namespace brevan {

class TUploadChannel {
public:
    TUploadChannel(const THttpSettings& settings, THttpUploadHooks hooks)
        : FSettings(settings), FHooks(std::move(hooks)) {}

    // Sends all lines of one output under key.
    void Send(TLineSource& lines, const std::string& key) {
        if (!FUpload)
            FUpload = std::make_unique<THttpUpload>(FSettings, FHooks);
        FUpload->UploadLines(lines, key);
    }

private:
    const THttpSettings& FSettings;
    THttpUploadHooks FHooks;
    std::unique_ptr<THttpUpload> FUpload;
};

}  // namespace brevan
