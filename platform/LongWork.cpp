#include "platform/LongWork.h"

namespace velto {

namespace {

thread_local CLongWorkNotice* tl_notice = nullptr;

}  // namespace

CLongWorkNotice::CLongWorkNotice(Callback callback, void* context)
    : m_callback(callback), m_context(context), m_previous(tl_notice) {
  tl_notice = this;
}

CLongWorkNotice::~CLongWorkNotice() { tl_notice = m_previous; }

void AnnounceLongWork() {
  CLongWorkNotice* notice = tl_notice;
  if (!notice || notice->m_bGiven) return;
  notice->m_bGiven = true;
  notice->m_callback(notice->m_context);
}

}  // namespace velto
