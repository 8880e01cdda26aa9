/*
 * Sets address, method and content type once; the caller sets did before sending.
 */
#include "modes/KOQuilVideoPullRequest.h"

#include "session/KRVUrlCode.h"

KOQuilVideoPullRequest::KOQuilVideoPullRequest() {
    setRequestURL(KRVUrlCode::m_scene_app_qvs_rtmp_play_url());
    setRequestMethod(RequestMethodGet);
    setRequestContenType(RequestContentTypeJson);
}
