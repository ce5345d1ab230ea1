#pragma once
// Test helper: fills every field of a message, recursively, with distinct non-default values,
// and two elements in every list, so that a round trip shows any field that gets lost.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string>

namespace testsupport {

inline void FillEveryField(google::protobuf::Message& msg, int& counter, int listSize = 2) {
    using google::protobuf::FieldDescriptor;
    const auto* d = msg.GetDescriptor();
    const auto* r = msg.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        int copies = f->is_repeated() ? listSize : 1;
        for (int k = 0; k < copies; ++k) {
            int v = ++counter;
            switch (f->cpp_type()) {
                case FieldDescriptor::CPPTYPE_INT32:
                    f->is_repeated() ? r->AddInt32(&msg, f, v) : r->SetInt32(&msg, f, v);
                    break;
                case FieldDescriptor::CPPTYPE_UINT32:
                    f->is_repeated() ? r->AddUInt32(&msg, f, static_cast<unsigned>(v))
                                     : r->SetUInt32(&msg, f, static_cast<unsigned>(v));
                    break;
                case FieldDescriptor::CPPTYPE_STRING: {
                    std::string s = f->name() + "-" + std::to_string(v);
                    f->is_repeated() ? r->AddString(&msg, f, s) : r->SetString(&msg, f, s);
                    break;
                }
                case FieldDescriptor::CPPTYPE_MESSAGE:
                    FillEveryField(f->is_repeated() ? *r->AddMessage(&msg, f) : *r->MutableMessage(&msg, f),
                                   counter, listSize);
                    break;
                default:
                    break;  // the schema uses no other field types
            }
        }
    }
}

template <typename T>
T Filled(int listSize = 2) {
    T msg;
    int counter = 0;
    FillEveryField(msg, counter, listSize);
    return msg;
}

}  // namespace testsupport
