# SPDX-License-Identifier: Apache-2.0
"""A client that knows its server, and functions by name."""
import pickle
import subprocess
import sys

import numpy as np
import pytest

import hcyclient


@pytest.fixture(scope='module')
def named(server):
    with hcyclient.Client(server) as client:
        yield client


@pytest.mark.parametrize('name', ['math/plus', '/math/plus'])
def test_a_name_is_relative_to_the_server(named, name):
    assert named.feval(name, 2, 3) == 5
    assert named.function(name)(2, 3) == 5


@pytest.mark.parametrize('end', ['', '/', '//'])
def test_slashes_at_the_end_of_the_server_do_not_count(server, end):
    with hcyclient.Client(server + end) as client:
        assert client.server == server
        assert client.feval('math/plus', 2, 3) == 5
        assert client.math.plus.url == server + '/math/plus'


def test_names_are_attributes(named, server):
    assert named.math.plus(2, 3) == 5
    assert named.linalg.svd(np.eye(1) * 2, nargout=3, results='exact')[1].item() == 2
    assert repr(named.math.plus) == f'<function {server}/math/plus>'
    assert type(named.math) is hcyclient.Function


def test_whole_urls_are_taken_too(named, server):
    assert named.feval(server + '/echo', 'x') == 'x'


@pytest.mark.parametrize('name', ['_repr_html_', '__array__', '_ipython_display_'])
def test_names_that_begin_with_an_underscore_are_none(named, name):
    for thing in named, named.math:
        assert not hasattr(thing, name)


def test_a_relative_name_without_a_server_says_so():
    with hcyclient.Client() as client:
        assert client.server is None
        for call in client.feval, client.function:
            with pytest.raises(ValueError, match="^'math/plus' is relative to a server, but this "
                                                 'client has none'):
                call('math/plus')
        with pytest.raises(AttributeError, match="no attribute 'math', and no server"):
            client.math


@pytest.mark.parametrize('name', ['', '/', ' '])
def test_an_empty_name(named, name):
    with pytest.raises(ValueError, match='the name of a function is empty'):
        named.feval(name)


@pytest.mark.parametrize('server, kind, text', [
    ('localhost:8080', ValueError, 'must begin with http:// or https://'),
    ('file:///etc', ValueError, 'must begin with http:// or https://'), 
    ('', ValueError, 'must begin'),
    ('http://h/?a', ValueError, 'not have a query or a fragment'),
    (b'http://h', TypeError, 'not bytes'),
    ('http://h/#a', ValueError, 'not have a query or a fragment'),
    ('http://\0', ValueError, 'NUL')])
def test_a_bad_server(server, kind, text):
    with pytest.raises(kind, match='the URL of the server .*' + text):
        hcyclient.Client(server)


def test_the_environment_names_the_server(server, monkeypatch):
    monkeypatch.setenv('HCY_SERVER', server + '/')
    with hcyclient.Client() as client:
        assert client.math.plus(2, 3) == 5
    with hcyclient.Client('http://127.0.0.1:1') as client:
        assert client.server == 'http://127.0.0.1:1'
    monkeypatch.setenv('HCY_SERVER', 'localhost')
    with pytest.raises(ValueError, match='environment variable HCY_SERVER must begin with'):
        hcyclient.Client()
    monkeypatch.setenv('HCY_SERVER', '')
    assert hcyclient.Client().server is None


def test_repr_says_where_it_points_and_whether_it_is_open(server):
    client = hcyclient.Client('http://user:secret@host:80', connections=3)
    assert repr(client) == '<Client http://host:80, 0 of 3 connections open>'
    client.close()
    assert repr(client) == '<Client http://host:80, closed>' and client.closed
    assert repr(hcyclient.Client()) == '<Client without a server, 0 of 8 connections open>'
    with hcyclient.Client(server) as client:
        client.echo(1)
        assert repr(client) == f'<Client {server}, 1 of 8 connections open>'
    assert repr(hcyclient.Client('http://u:p@h').f) == '<function http://h/f>'


def test_settings_make_the_same_client(server):
    client = hcyclient.Client(server, timeout=2.5, connections=2, results='exact')
    assert client.settings['timeout'] == 2.5 and client.settings['server'] == server
    assert hcyclient.Client(**client.settings).settings == client.settings
    client.settings['timeout'] = 1  # of a copy
    assert client.settings['timeout'] == 2.5


@pytest.mark.parametrize('kind', [hcyclient.Client, hcyclient.AsyncClient])
def test_clients_and_functions_are_pickled_by_their_settings(server, kind):
    client = kind(server, timeout=3)
    again = pickle.loads(pickle.dumps(client))
    assert type(again) is kind and again.settings == client.settings
    function = pickle.loads(pickle.dumps(client.math.plus))
    assert type(function) is type(client.math.plus) and function.url == client.math.plus.url
    assert function.client.settings == client.settings


SPAWN = '''
import multiprocessing, sys, hcyclient
if __name__ == '__main__':
    with hcyclient.Client(sys.argv[1]) as client:
        client.echo(1)
        for method in ('spawn', 'fork'):
            with multiprocessing.get_context(method).Pool(2) as pool:
                print(*pool.starmap(client.math.plus, [(1, 2), (3, 4), (5, 6)]))
'''


def test_other_processes_call_the_same_function(server, tmp_path):
    program = tmp_path / 'program.py'
    program.write_text(SPAWN)
    outcome = subprocess.run([sys.executable, program, server], stdout=subprocess.PIPE, text=True,
                             check=True, timeout=120)
    assert outcome.stdout == '3.0 7.0 11.0\n' * 2
