#pragma once

#include <KTCommand.h>

#include <QImage>
#include <memory>

// Fetches the oven's sharing code as a picture (a null image when the answer holds none).
class KODeviceShareViewModel {
public:
    KTCommand<QString, QImage>& deviceInfosCommand();

private:
    std::unique_ptr<KTCommand<QString, QImage>> m_command;
};
