# SPDX-License-Identifier: Apache-2.0
"""Which exception a call raises, and what it says."""
import builtins
import gc
import pickle
import socket
import weakref

import pytest
import replies

import hcyclient
from hcyclient import CertificateError, ConnectionError, ReplyTooLarge, TimeoutError, TransportError
from hcyclient._transport_errors import transport_error


@pytest.mark.parametrize('text, kind', [
    ('Timeout was reached', TimeoutError),
    ("Couldn't connect to server", ConnectionError),
    ('Could not connect to server', ConnectionError),
    ("Couldn't resolve host name", ConnectionError),
    ('Could not resolve hostname', ConnectionError),
    ("Couldn't resolve proxy name", ConnectionError),
    ('Could not resolve proxy name', ConnectionError),
    ('Failure when receiving data from the peer', ConnectionError),
    ('SSL peer certificate or SSH remote key was not OK', CertificateError),
    ('Failed writing received data to disk/application\nThis might happen if response content size '
     'is larger than the response size limit.\nYou can increase response size limit using '
     'setResponseSizeLimit method.', ReplyTooLarge),
    ('std::bad_alloc', TransportError)])
def test_a_text_of_the_library_has_an_exception(text, kind):
    error = transport_error(text, 'http://h/f')
    assert type(error) is kind and error.url == 'http://h/f'
    assert 'set' + 'ResponseSizeLimit' not in error.text
    assert isinstance(error, TransportError)


def test_libcurl_says_what_is_expected_of_it():
    """The texts of the libcurl that is here, by their numbers."""
    import ctypes
    library = ctypes.CDLL('libcurl.so.4')
    library.curl_easy_strerror.restype = ctypes.c_char_p
    for kind, numbers in [(TimeoutError, [28]),
                          (ConnectionError, [5, 6, 7, 18, 35, 52, 55, 56, 97]),
                          (CertificateError, [58, 60, 77, 82, 83, 91])]:
        for number in numbers:
            text = library.curl_easy_strerror(number).decode()
            assert type(transport_error(text, '')) is kind, text


@pytest.mark.parametrize('kind', [TimeoutError, ConnectionError])
def test_they_are_builtin_exceptions_too(kind):
    error = kind('text', 'http://h')
    assert isinstance(error, getattr(builtins, kind.__name__)) and isinstance(error, OSError)
    assert error.errno is None and str(error) == 'http://h: text' and str(kind('text')) == 'text'
    again = pickle.loads(pickle.dumps(error))
    assert (again.text, again.url, type(again)) == ('text', 'http://h', kind)


def test_nobody_listens():
    with socket.socket() as unused:
        unused.bind(('127.0.0.1', 0))
        port = unused.getsockname()[1]
        with hcyclient.Client(f'http://127.0.0.1:{port}') as client:
            with pytest.raises(builtins.ConnectionError) as raised:
                client.math.plus(1, 2)
    assert type(raised.value) is ConnectionError
    assert raised.value.url == f'http://127.0.0.1:{port}/math/plus'


def test_the_connection_breaks(client):
    with socket.socket() as listener:
        listener.bind(('127.0.0.1', 0))
        listener.listen()
        future = client.submit(f'http://127.0.0.1:{listener.getsockname()[1]}/f', 1)
        listener.accept()[0].close()
    assert isinstance(future.exception(), ConnectionError)


@pytest.mark.parametrize('status, outputs', [(404, []), (200, []),
                                             (200, [replies.double_array([2, 2], 1)])])
def test_no_message_tells_the_user(status, outputs):
    with replies.answering(replies.result(*outputs), status) as url:
        with hcyclient.Client(url.replace('://', '://user:secret@')) as client:
            for call in client.function('f'), lambda: client.feval('http://u:secret@127.0.0.1:1/f'):
                with pytest.raises(hcyclient.Error) as raised:
                    call()
                error = raised.value
                assert error.url.startswith('http://127.0.0.1:')
                assert str(error).startswith(error.url + ': ')
                assert 'secret' not in repr(error) + str(error) + error.url


def test_an_error_does_not_keep_itself_alive(server, client):
    gc.disable()
    try:
        for function in '/no/such', '/echo':  # one of the server, one of what came back
            try:
                client.feval(server + function, nargout=1)
            except hcyclient.Error as error:
                gone = weakref.ref(error)
            assert gone() is None
    finally:
        gc.enable()
