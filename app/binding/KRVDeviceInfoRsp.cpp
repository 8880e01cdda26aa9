/*
 * Builds the device record by handing a fresh object and the dictionary to the shared mapper.
 */
#include "binding/KRVDeviceInfoRsp.h"

#include "session/KOObjectMapper.h"

std::shared_ptr<KRVDeviceInfoRsp> KRVDeviceInfoRsp::fromDictionary(const QVariantMap& dictionary) {
    auto record = std::make_shared<KRVDeviceInfoRsp>();
    KOObjectMapper::fill(record.get(), dictionary, {}, &QObject::staticMetaObject);
    return record;
}
